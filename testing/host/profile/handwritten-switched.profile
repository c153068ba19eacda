# My input methods, edited by hand.

[Notes]
Ask=before changing

[Groups/0]
# Group Name
Name=Work
Shortcut=F1
# Layout
Default Layout=us
# Default Input Method
DefaultIM=test-im

[Groups/0/Items/0]
# the first one
# Name
Name=keyboard-us
# Layout
Layout=

[Groups/0/Items/1]
Name = test-im

[Groups/0/Items/2]
# Name
Name=test-im
# Layout
Layout=

[Groups/0/Items/01]
Name=pinyin-missing

[Groups/1]
# Group Name
Name=Home
# Layout
Default Layout=us
# Default Input Method
DefaultIM=keyboard-us

[Groups/1/Items/0]
# Name
Name=keyboard-us
# Layout
Layout=

[GroupOrder]
0=Home
1=Work
2=Travel

