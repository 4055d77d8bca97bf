{ ---------------------------------------------------------------------------- 
  Uaddressmoney

  Copyright (C) 2024 Acme
  Author(s): Ann Smith, Acme
             [<name 2e programmer>, <Company>]

  Purpose:
  [<Description Purpose>]

  References:
  [<Description References to other components>]

  Notes:
  Generated on 5 Mar 2024 from address-money.xsd.

 ---------------------------------------------------------------------------- }

unit Uaddressmoney;

interface

uses 
   InvokeRegistry, Types, XSBuiltIns, Classes, SysUtils;

type


{ Forward Declarations }

  TAddress = class;
  TAddress2 = class;
  TMoney = class;
  TMoney2 = class;


{ Classes }

  TAddress = class(TRemotable)
  private
    Fkind: String;
    Fstreet: String;
    Fzip: Integer;
  public
    constructor Create; override;
  published
    property kind: String read Fkind write Fkind stored AS_ATTRIBUTE;
    property street: String read Fstreet write Fstreet;
    property zip: Integer read Fzip write Fzip;
  end;

  TAddress2 = class(TRemotable)
  private
    FAddress: TAddress;
  public
    constructor Create; override;
  published
    property Address: TAddress read FAddress write FAddress;
  end;

  TMoney = class(TRemotable)
  private
    Fcurrency: String;
  public
    constructor Create; override;
  published
    property currency: String read Fcurrency write Fcurrency stored AS_ATTRIBUTE;
  end;

  TMoney2 = class(TRemotable)
  private
    FMoney: TMoney;
  public
    constructor Create; override;
  published
    property Money: TMoney read FMoney write FMoney;
  end;



Implementation

{ Class Functions }

{ TAddress }

constructor TAddress.Create;
begin
  inherited Create;
  Include(FSerializationOptions, xoAttributeOnLastMember);
  Include(FSerializationOptions, xoInlineArrays);
  Include(FSerializationOptions, xoHolderClass);
  zip := 0;
end;

{ TAddress2 }

constructor TAddress2.Create;
begin
  inherited Create;
  Include(FSerializationOptions, xoAttributeOnLastMember);
  Include(FSerializationOptions, xoInlineArrays);
end;

{ TMoney }

constructor TMoney.Create;
begin
  inherited Create;
  Include(FSerializationOptions, xoAttributeOnLastMember);
  Include(FSerializationOptions, xoInlineArrays);
end;

{ TMoney2 }

constructor TMoney2.Create;
begin
  inherited Create;
  Include(FSerializationOptions, xoAttributeOnLastMember);
  Include(FSerializationOptions, xoInlineArrays);
end;

end.
