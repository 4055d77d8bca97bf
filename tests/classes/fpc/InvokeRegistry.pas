unit InvokeRegistry;

{ A stand-in for the SOAP runtime unit that generated units name: just the base class
  of the generated classes, its serialisation options and the storage specifier of
  XML attributes. Enough for the compiler to check a generated unit. }

{$mode delphi}

interface

uses
  Classes;

type
  TSerializationOption = (xoHolderClass, xoArrayClass, xoInlineArrays, xoAttributeOnLastMember,
    xoSimpleTypeWrapper, xoOption6, xoOption7, xoOption8);
  TSerializationOptions = set of TSerializationOption;

  TRemotable = class(TPersistent)
  protected
    FSerializationOptions: TSerializationOptions;
  public
    constructor Create; virtual;
    property SerializationOptions: TSerializationOptions read FSerializationOptions;
  end;

const
  AS_ATTRIBUTE = True;

implementation

constructor TRemotable.Create;
begin
  inherited Create;
  FSerializationOptions := [];
end;

end.
