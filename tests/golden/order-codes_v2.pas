{ ---------------------------------------------------------------------------- 
  Uordercodesv2

  Copyright (C) 2024 Acme
  Author(s): Ann Smith, Acme
             [<name 2e programmer>, <Company>]

  Purpose:
  [<Description Purpose>]

  References:
  [<Description References to other components>]

  Notes:
  Generated on 5 Mar 2024 from order-codes_v2.xsd.

 ---------------------------------------------------------------------------- }

unit Uordercodesv2;

interface

uses 
   InvokeRegistry, Types, XSBuiltIns, Classes, SysUtils;

type
{ Enumerations }

  TColorType = (red, green, blue);
  TSizeType = String;{ 10, 20 }

{ Custom Types }

  TZipCode = String;

Implementation

end.
