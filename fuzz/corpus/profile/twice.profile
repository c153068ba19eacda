[Groups/0]
Name=Work
Default Layout=us
DefaultIM=test-im
[Groups/0/Items/0]
Name=keyboard-us
[Groups/0/Items/1]
Name=pinyin-missing
[Groups/1]
Name=Home
Default Layout=us
[Groups/1/Items/0]
Name=keyboard-us
[Groups/2]
Name=Work
Default Layout=us
DefaultIM=test-im
[Groups/2/Items/0]
Name=anthy-missing
[Groups/2/Items/1]
Name=test-im
[Groups/2/Items/2]
Name=mozc-missing
[GroupOrder]
0=Work
1=Home
