Only digest
0123456789abcdef0123456789abcdef

empty name
"" "" extra fields
odd last line