# Our own code builds clean with these; the framework's sources do not get them.
add_library(velmar_warnings INTERFACE)
target_compile_options(velmar_warnings INTERFACE -Wall -Wextra
    # GCC 12 takes the framework's ListenerList, which parks a local iterator in the list while
    # it calls the listeners and unhooks it afterwards, for a dangling pointer.
    $<$<AND:$<CXX_COMPILER_ID:GNU>,$<VERSION_GREATER_EQUAL:$<CXX_COMPILER_VERSION>,12>>:-Wno-dangling-pointer>)
