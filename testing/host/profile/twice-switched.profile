[Groups/0]
# Group Name
Name=Work
# Layout
Default Layout=us
# Default Input Method
DefaultIM=test-im

[Groups/0/Items/0]
# Name
Name=keyboard-us
# Layout
Layout=

[Groups/0/Items/1]
# Name
Name=pinyin-missing
# Layout
Layout=

[Groups/0/Items/2]
# Name
Name=anthy-missing
# Layout
Layout=

[Groups/0/Items/3]
# Name
Name=test-im
# Layout
Layout=

[Groups/0/Items/4]
# Name
Name=mozc-missing
# Layout
Layout=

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

