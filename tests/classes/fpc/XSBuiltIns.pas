unit XSBuiltIns;

{ A stand-in for the SOAP runtime unit of built-in XML types: generated units only
  name it in their uses clause. }

{$mode delphi}

interface

uses
  InvokeRegistry;

implementation

end.
