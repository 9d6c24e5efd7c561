# Our own code builds clean with these; the framework's sources do not get them.
add_library(velmar_warnings INTERFACE)
target_compile_options(velmar_warnings INTERFACE -Wall -Wextra)
