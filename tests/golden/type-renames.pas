{ ---------------------------------------------------------------------------- 
  Utyperenames

  Copyright (C) 2024 Acme
  Author(s): Ann Smith, Acme
             [<name 2e programmer>, <Company>]

  Purpose:
  [<Description Purpose>]

  References:
  [<Description References to other components>]

  Notes:
  Generated on 5 Mar 2024 from type-renames.xsd.

 ---------------------------------------------------------------------------- }

unit Utyperenames;

interface

uses 
   InvokeRegistry, Types, XSBuiltIns, Classes, SysUtils;

type

{ Custom Types }

  TItem2_2 = String; { Item2 }
  TListArray_2 = String; { ListArray }
  TItemArray = String;
  TList_2 = String; { List }

{ Forward Declarations }

  TItem = class;
  TItem2 = class;
  TList = class;
  Tx = class;
  TUser = class;


{ Array of classes }

  TxArray = array of Tx;


{ Classes }

  TItem = class(TRemotable)
  private
    Fv: Integer;
    Fid: String;
  public
    constructor Create; override;
  published
    property v: Integer read Fv write Fv stored AS_ATTRIBUTE;
    property id: String read Fid write Fid;
  end;

  TItem2 = class(TRemotable)
  private
    FItem: TItem;
  public
    constructor Create; override;
  published
    property Item: TItem read FItem write FItem;
  end;

  TList = class(TRemotable)
  private
    Fx: TxArray;
  public
    constructor Create; override;
  published
    property x: TxArray read Fx write Fx;
  end;

  Tx = class(TRemotable)
  private
    Fx: String;
  public
    constructor Create; override;
  published
    property x: String read Fx write Fx;
  end;

  TUser = class(TRemotable)
  private
    Fa: TItem2_2;
    Fb: TListArray_2;
    Fc: TItemArray;
    Fd: TList_2;
  public
    constructor Create; override;
  published
    property a: TItem2_2 read Fa write Fa;
    property b: TListArray_2 read Fb write Fb;
    property c: TItemArray read Fc write Fc;
    property d: TList_2 read Fd write Fd;
  end;



Implementation

{ Class Functions }

{ TItem }

constructor TItem.Create;
begin
  inherited Create;
  Include(FSerializationOptions, xoAttributeOnLastMember);
  Include(FSerializationOptions, xoInlineArrays);
  Include(FSerializationOptions, xoHolderClass);
end;

{ TItem2 }

constructor TItem2.Create;
begin
  inherited Create;
  Include(FSerializationOptions, xoAttributeOnLastMember);
  Include(FSerializationOptions, xoInlineArrays);
end;

{ TList }

constructor TList.Create;
begin
  inherited Create;
  Include(FSerializationOptions, xoAttributeOnLastMember);
  Include(FSerializationOptions, xoInlineArrays);
end;

{ Tx }

constructor Tx.Create;
begin
  inherited Create;
  Include(FSerializationOptions, xoAttributeOnLastMember);
  Include(FSerializationOptions, xoInlineArrays);
  Include(FSerializationOptions, xoHolderClass);
end;

{ TUser }

constructor TUser.Create;
begin
  inherited Create;
  Include(FSerializationOptions, xoAttributeOnLastMember);
  Include(FSerializationOptions, xoInlineArrays);
end;

end.
