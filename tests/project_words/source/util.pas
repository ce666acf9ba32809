unit Util;

interface

function Clamp(Value, Lowest, Highest: Integer): Integer;

implementation

function CLAMP(value, lowest, highest: integer): integer;
begin
  if VALUE < LOWEST then CLAMP := LOWEST
  else if VALUE > HIGHEST then CLAMP := HIGHEST
  else CLAMP := VALUE;
end;

end.
