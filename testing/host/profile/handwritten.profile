# My input methods, edited by hand.
[Notes]
Ask=before changing

[Groups/0]
# Group Name
Name=Work
Shortcut=F1
Default Layout=us
DefaultIM=test-im
[Groups/0/Items/0]
# the first one
Name=keyboard-us
[Groups/0/Items/01]
Name=pinyin-missing
[Groups/0/Items/1]
Name = test-im
[Groups/0/Items/2]
Name=test-im
[Groups/1]
Name=Home
Default Layout=us
[Groups/1/Items/0]
Name=keyboard-us
[GroupOrder]
0=Work
1=Home
3=Travel
