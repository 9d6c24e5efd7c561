# cpack -G DEB (run in the build folder) makes velmar_<version>_<arch>.deb from the install rules.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmar)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Skelwick)
set(CPACK_PACKAGE_CONTACT ${VELMAR_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "audio player with independent speed, pitch and formant control")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"Velmar plays an audio file through its own real-time spectral engine and lets
you change speed, pitch and formants independently while it plays: slow a fast
passage down without making it lower, move a song into another key, or shift a
voice's formants so that it sounds natural again.
.
A range marked on the waveform overview can be looped, a moment frozen or
played backwards, and two pitch and formant settings blended with a mix knob.
What is heard can be recorded to WAV while it plays, and the processed range
saved as WAV, AIFF, FLAC or Ogg Vorbis.
.
The package holds the desktop application (velmar) and a command-line renderer
for batch work (velmar-render). Velmar reads WAV, AIFF, FLAC, Ogg Vorbis and
MP3 files and plays through ALSA or JACK.")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${VELMAR_HOMEPAGE})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)

# Depends: the shared libraries the binaries link, found by dpkg-shlibdeps, and the X11 libraries
# that the framework opens by name at run time (so no linker records them) to make windows, cursors
# and multi-screen layouts.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libx11-6, libxext6, libxcursor1, libxinerama1, libxrandr2, libxrender1")
# Also opened by name: the JACK client library, when JACK is chosen in the audio settings (ALSA
# needs nothing more). The framework draws its text with fonts it finds on disk.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libjack-jackd2-0 | libjack-0.125, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "jackd2 | pipewire-jack")

include(CPack)
