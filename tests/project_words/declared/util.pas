unit Util;

interface

function Clamp(Value, Lowest, Highest: Integer): Integer;

implementation

function Clamp(Value, Lowest, Highest: Integer): Integer;
begin
  if Value < Lowest then Clamp := Lowest
  else if Value > Highest then Clamp := Highest
  else Clamp := Value;
end;

end.
