{ ---------------------------------------------------------------------------- 
  Ucolordefaults

  Copyright (C) 2024 Acme
  Author(s): Ann Smith, Acme
             [<name 2e programmer>, <Company>]

  Purpose:
  [<Description Purpose>]

  References:
  [<Description References to other components>]

  Notes:
  Generated on 5 Mar 2024 from color-defaults.xsd.

 ---------------------------------------------------------------------------- }

unit Ucolordefaults;

interface

uses 
   InvokeRegistry, Types, XSBuiltIns, Classes, SysUtils;

type
{ Enumerations }

  TPaintcolorType = (red, green);
  TPaintshadeType = String;{ 1, 2 }


{ Forward Declarations }

  TPaint = class;
  TPaint2 = class;


{ Classes }

  TPaint = class(TRemotable)
  private
    Fcolor: TPaintcolorType;
    Fshade: TPaintshadeType;
  public
    constructor Create; override;
  published
    property color: TPaintcolorType read Fcolor write Fcolor stored AS_ATTRIBUTE;
    property shade: TPaintshadeType read Fshade write Fshade stored AS_ATTRIBUTE;
  end;

  TPaint2 = class(TRemotable)
  private
    FPaint: TPaint;
  public
    constructor Create; override;
  published
    property Paint: TPaint read FPaint write FPaint;
  end;



Implementation

{ Class Functions }

{ TPaint }

constructor TPaint.Create;
begin
  inherited Create;
  Include(FSerializationOptions, xoAttributeOnLastMember);
  Include(FSerializationOptions, xoInlineArrays);
  color := red;
  shade := '1';
end;

{ TPaint2 }

constructor TPaint2.Create;
begin
  inherited Create;
  Include(FSerializationOptions, xoAttributeOnLastMember);
  Include(FSerializationOptions, xoInlineArrays);
end;

end.
