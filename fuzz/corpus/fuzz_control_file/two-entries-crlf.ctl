Radio One
0123456789abcdef0123456789abcdef http://stream.example.invalid/one
Radio "Two"
"fedcba9876543210fedcba9876543210" "http://stream.example.invalid/two?a=1 b=2"
