{ ---------------------------------------------------------------------------- 
  Unote

  Copyright (C) 2024 Acme
  Author(s): Ann Smith, Acme
             [<name 2e programmer>, <Company>]

  Purpose:
  [<Description Purpose>]

  References:
  [<Description References to other components>]

  Notes:
  Generated on 5 Mar 2024 from note.xsd.

 ---------------------------------------------------------------------------- }

unit Unote;

interface

uses 
   InvokeRegistry, Types, XSBuiltIns, Classes, SysUtils;

type


{ Forward Declarations }

  TNote = class;
  TNote2 = class;


{ Classes }

  TNote = class(TRemotable)
  private
    Fid: String;
    Flang: String;
    Fpriority: Integer;
    Ftext: String;
  public
    constructor Create; override;
  published
    property id: String read Fid write Fid stored AS_ATTRIBUTE;
    property lang: String read Flang write Flang stored AS_ATTRIBUTE;
    property priority: Integer read Fpriority write Fpriority stored AS_ATTRIBUTE;
    property text: String read Ftext write Ftext;
  end;

  TNote2 = class(TRemotable)
  private
    FNote: TNote;
  public
    constructor Create; override;
  published
    property Note: TNote read FNote write FNote;
  end;



Implementation

{ Class Functions }

{ TNote }

constructor TNote.Create;
begin
  inherited Create;
  Include(FSerializationOptions, xoAttributeOnLastMember);
  Include(FSerializationOptions, xoInlineArrays);
  Include(FSerializationOptions, xoHolderClass);
  priority := 1;
end;

{ TNote2 }

constructor TNote2.Create;
begin
  inherited Create;
  Include(FSerializationOptions, xoAttributeOnLastMember);
  Include(FSerializationOptions, xoInlineArrays);
end;

end.
