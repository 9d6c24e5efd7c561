# -DVELMAR_SANITIZE=address  (ASan + UBSan)   or   -DVELMAR_SANITIZE=thread  (TSan)
set(VELMAR_SANITIZE "" CACHE STRING "Sanitizer build: empty, address or thread")

if(VELMAR_SANITIZE STREQUAL "address")
    # Without the vptr check: the first time it meets a class it opens a pipe to probe the object's
    # memory, and in a confined decoder that call ends the process (every decode failed as "needs
    # more than Velmar allows a decoder").
    add_compile_options(-fsanitize=address,undefined -fno-sanitize=vptr -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined -fno-sanitize=vptr)
elseif(VELMAR_SANITIZE STREQUAL "thread")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
elseif(NOT VELMAR_SANITIZE STREQUAL "")
    message(FATAL_ERROR "VELMAR_SANITIZE must be empty, address or thread")
endif()
