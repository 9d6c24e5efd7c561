# The framework's modules, compiled once into three static libraries split by need, each above
# the one before:
#
#   velmar_framework_codecs  core, audio basics, audio formats: all that velmar-decode, the
#                            process that parses untrusted files, is built from.
#   velmar_framework_audio   events and data structures on top: the program without a window
#                            (playback/, velmar-render, the benchmarks).
#   velmar_framework_gui     graphics, GUI basics, audio devices and audio utilities: the widgets,
#                            the windows and the device.
#
# A consumer sees the headers of its library's modules and of those below, nothing else, so a GUI
# or device include in playback/ fails to compile. Each library follows the framework's recipe
# for modules in a static library: link the module targets privately, pass on their definitions.

find_package(PkgConfig REQUIRED)
pkg_check_modules(VELMAR_CODECS REQUIRED IMPORTED_TARGET flac vorbis vorbisfile vorbisenc ogg)
pkg_check_modules(VELMAR_JACK REQUIRED IMPORTED_TARGET jack)
# Debian's framework decodes images with the system's libraries instead of copies of its own.
pkg_check_modules(VELMAR_IMAGES REQUIRED IMPORTED_TARGET libpng libjpeg)

set(VELMAR_FRAMEWORK_SETTINGS
    JUCE_STANDALONE_APPLICATION=1
    JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
    JUCE_USE_CURL=0
    JUCE_WEB_BROWSER=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    # Modal loops are compiled into the message loop (events) and used by the windows above it.
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_APPLICATION_NAME_STRING="Velmar"
    JUCE_APPLICATION_VERSION_STRING="${PROJECT_VERSION}")

set(VELMAR_COMPILED_MODULES)

# velmar_add_framework_library(NAME [BELOW LIBRARY] MODULES module...)
function(velmar_add_framework_library name)
    cmake_parse_arguments(ARG "" "BELOW" "MODULES" ${ARGN})
    add_library(${name} STATIC)
    set(header_folder ${CMAKE_BINARY_DIR}/framework-headers/${name})
    file(MAKE_DIRECTORY ${header_folder})

    foreach(module IN LISTS ARG_MODULES)
        # A module names the modules it builds on, and their sources come along with them: the
        # ones already compiled below would be compiled again here, and an executable would
        # hold two copies. The library below stands in for them.
        if(ARG_BELOW)
            get_target_property(dependencies ${module} INTERFACE_LINK_LIBRARIES)
            list(REMOVE_ITEM dependencies ${VELMAR_COMPILED_MODULES})
            list(APPEND dependencies ${ARG_BELOW})
            set_target_properties(${module} PROPERTIES INTERFACE_LINK_LIBRARIES "${dependencies}")
        endif()
        target_link_libraries(${name} PRIVATE juce::${module})
        file(CREATE_LINK ${JUCE_MODULES_DIR}/${module} ${header_folder}/${module} SYMBOLIC)
    endforeach()

    if(ARG_BELOW)
        target_link_libraries(${name} PUBLIC ${ARG_BELOW})
    endif()
    target_compile_definitions(${name}
        PRIVATE ${VELMAR_FRAMEWORK_SETTINGS}
        INTERFACE $<TARGET_PROPERTY:${name},COMPILE_DEFINITIONS>)
    target_include_directories(${name} INTERFACE ${header_folder})
    set_target_properties(${name} PROPERTIES
        POSITION_INDEPENDENT_CODE TRUE
        VISIBILITY_INLINES_HIDDEN TRUE
        C_VISIBILITY_PRESET hidden
        CXX_VISIBILITY_PRESET hidden)

    set(VELMAR_COMPILED_MODULES ${VELMAR_COMPILED_MODULES} ${ARG_MODULES} PARENT_SCOPE)
endfunction()

velmar_add_framework_library(velmar_framework_codecs
    MODULES juce_core juce_audio_basics juce_audio_formats)
target_compile_definitions(velmar_framework_codecs PRIVATE
    JUCE_USE_MP3AUDIOFORMAT=1
    JUCE_USE_FLAC=1
    JUCE_USE_OGGVORBIS=1
    # The codecs come from Debian's libraries, not from copies inside the framework.
    JUCE_INCLUDE_FLAC_CODE=0
    JUCE_INCLUDE_OGGVORBIS_CODE=0)
target_link_libraries(velmar_framework_codecs PUBLIC PkgConfig::VELMAR_CODECS)

velmar_add_framework_library(velmar_framework_audio
    BELOW velmar_framework_codecs
    MODULES juce_events juce_data_structures)

velmar_add_framework_library(velmar_framework_gui
    BELOW velmar_framework_audio
    MODULES juce_graphics juce_gui_basics juce_audio_devices juce_audio_processors juce_gui_extra juce_audio_utils)
target_compile_definitions(velmar_framework_gui PRIVATE
    JUCE_ALSA=1
    JUCE_JACK=1)
target_link_libraries(velmar_framework_gui PUBLIC PkgConfig::VELMAR_JACK PkgConfig::VELMAR_IMAGES)
