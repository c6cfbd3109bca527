                 Application for WEXL Net.

תש‏ Board Name            :Lantern Lo
תש‏ Board Number          :5550142207
תש‏ 