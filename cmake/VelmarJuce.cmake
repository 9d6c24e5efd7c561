# The framework's modules, compiled once into one static library that the app, the tools
# and the tests all link. Executables that link it are made with juce_add_gui_app or
# juce_add_console_app so that the modules' system libraries come along.

find_package(PkgConfig REQUIRED)
pkg_check_modules(VELMAR_CODECS REQUIRED IMPORTED_TARGET flac vorbis vorbisfile vorbisenc ogg)
pkg_check_modules(VELMAR_JACK REQUIRED IMPORTED_TARGET jack)

add_library(velmar_juce STATIC)
_juce_initialise_target(velmar_juce VERSION ${PROJECT_VERSION})

target_link_libraries(velmar_juce
    PRIVATE
        juce::juce_core
        juce::juce_events
        juce::juce_data_structures
        juce::juce_graphics
        juce::juce_gui_basics
        juce::juce_gui_extra
        juce::juce_audio_basics
        juce::juce_audio_devices
        juce::juce_audio_formats
        juce::juce_audio_utils
    PUBLIC
        juce::juce_recommended_config_flags
        PkgConfig::VELMAR_CODECS
        PkgConfig::VELMAR_JACK)

target_compile_definitions(velmar_juce
    PUBLIC
        JUCE_STANDALONE_APPLICATION=1
        JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
        JUCE_USE_MP3AUDIOFORMAT=1
        JUCE_USE_FLAC=1
        JUCE_USE_OGGVORBIS=1
        JUCE_INCLUDE_FLAC_CODE=0
        JUCE_INCLUDE_OGGVORBIS_CODE=0
        JUCE_ALSA=1
        JUCE_JACK=1
        JUCE_JACK_CLIENT_NAME="Velmar"
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_MODAL_LOOPS_PERMITTED=1
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_APPLICATION_NAME_STRING="Velmar"
        JUCE_APPLICATION_VERSION_STRING="${PROJECT_VERSION}"
    INTERFACE
        $<TARGET_PROPERTY:velmar_juce,COMPILE_DEFINITIONS>)

target_include_directories(velmar_juce
    INTERFACE
        $<TARGET_PROPERTY:velmar_juce,INCLUDE_DIRECTORIES>)

set_target_properties(velmar_juce PROPERTIES
    POSITION_INDEPENDENT_CODE TRUE
    VISIBILITY_INLINES_HIDDEN TRUE
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden)
