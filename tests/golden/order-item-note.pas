{ ---------------------------------------------------------------------------- 
  Uorderitemnote

  Copyright (C) 2024 Acme
  Author(s): Ann Smith, Acme
             [<name 2e programmer>, <Company>]

  Purpose:
  [<Description Purpose>]

  References:
  [<Description References to other components>]

  Notes:
  Generated on 5 Mar 2024 from order-item-note.xsd.

 ---------------------------------------------------------------------------- }

unit Uorderitemnote;

interface

uses 
   InvokeRegistry, Types, XSBuiltIns, Classes, SysUtils;

type


{ Forward Declarations }

  Torder = class;
  Torder2 = class;
  Titem = class;
  Tnote = class;


{ Array of classes }

  TitemArray = array of Titem;


{ Classes }

  Torder = class(TRemotable)
  private
    Fversion: String;
    Fid: String;
    Fqty: Integer;
    Fitem: TitemArray;
  public
    constructor Create; override;
  published
    property version: String read Fversion write Fversion stored AS_ATTRIBUTE;
    property id: String read Fid write Fid;
    property qty: Integer read Fqty write Fqty;
    property item: TitemArray read Fitem write Fitem;
  end;

  Torder2 = class(TRemotable)
  private
    Forder: Torder;
  public
    constructor Create; override;
  published
    property order: Torder read Forder write Forder;
  end;

  Titem = class(TRemotable)
  private
    Fitem: Integer;
  public
    constructor Create; override;
  published
    property item: Integer read Fitem write Fitem;
  end;

  Tnote = class(TRemotable)
  private
    Fnote: String;
  public
    constructor Create; override;
  published
    property note: String read Fnote write Fnote;
  end;



Implementation

{ Class Functions }

{ Torder }

constructor Torder.Create;
begin
  inherited Create;
  Include(FSerializationOptions, xoAttributeOnLastMember);
  Include(FSerializationOptions, xoInlineArrays);
  version := '1.0';
end;

{ Torder2 }

constructor Torder2.Create;
begin
  inherited Create;
  Include(FSerializationOptions, xoAttributeOnLastMember);
  Include(FSerializationOptions, xoInlineArrays);
  Include(FSerializationOptions, xoHolderClass);
end;

{ Titem }

constructor Titem.Create;
begin
  inherited Create;
  Include(FSerializationOptions, xoAttributeOnLastMember);
  Include(FSerializationOptions, xoInlineArrays);
  Include(FSerializationOptions, xoHolderClass);
end;

{ Tnote }

constructor Tnote.Create;
begin
  inherited Create;
  Include(FSerializationOptions, xoAttributeOnLastMember);
  Include(FSerializationOptions, xoInlineArrays);
  Include(FSerializationOptions, xoHolderClass);
end;

end.
