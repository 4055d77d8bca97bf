{ ---------------------------------------------------------------------------- 
  Uprice

  Copyright (C) 2024 Acme
  Author(s): Ann Smith, Acme
             [<name 2e programmer>, <Company>]

  Purpose:
  [<Description Purpose>]

  References:
  [<Description References to other components>]

  Notes:
  Generated on 5 Mar 2024 from price.xsd.

 ---------------------------------------------------------------------------- }

unit Uprice;

interface

uses 
   InvokeRegistry, Types, XSBuiltIns, Classes, SysUtils;

type


{ Forward Declarations }

  TProduct = class;


{ Classes }

  TProduct = class(TRemotable)
  private
    Fname: String;
    Fprice: Double;
    Fcurrency: String;
  public
    constructor Create; override;
  published
    property name: String read Fname write Fname;
    property price: Double read Fprice write Fprice;
    property currency: String read Fcurrency write Fcurrency stored AS_ATTRIBUTE;
  end;



Implementation

{ Class Functions }

{ TProduct }

constructor TProduct.Create;
begin
  inherited Create;
  Include(FSerializationOptions, xoAttributeOnLastMember);
  Include(FSerializationOptions, xoInlineArrays);
  currency := 'EUR';
end;

end.
