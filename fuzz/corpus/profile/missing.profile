[Groups/0]
Name=Work
Default Layout=us
DefaultIM=pinyin-missing
[Groups/0/Items/0]
Name=keyboard-us
[Groups/0/Items/1]
Name=test-im
[Groups/0/Items/2]
Name=pinyin-missing
[Groups/1]
Name=Travel
Default Layout=jp
[Groups/1/Items/0]
Name=anthy-missing
[Groups/2]
Name=Home
Default Layout=us
[Groups/2/Items/0]
Name=keyboard-us
[GroupOrder]
0=Work
1=Travel
2=Home
