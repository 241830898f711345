# Debian packages of the install tree, one per component: `cpack -G DEB` in a build folder
# configured with -DCMAKE_INSTALL_PREFIX=/usr, so that the library, GStreamer's, OBS's and frei0r's
# folders are the system's own (lib/<multiarch>/...). Included last, once every component is known.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME stylizetamro)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "stylizeTamro developers")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Dependencies on other packages from the libraries each binary links; on each other from the
# component dependencies below.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION libs)

# One package per component; each plugin and the tool depend on the library's package.
macro(sty_deb_package component name section description)
  string(TOUPPER ${component} _sty_upper)
  set(CPACK_DEBIAN_${_sty_upper}_PACKAGE_NAME ${name})
  set(CPACK_DEBIAN_${_sty_upper}_PACKAGE_SECTION ${section})
  set(CPACK_DEBIAN_${_sty_upper}_DESCRIPTION "${description}")
  if(NOT ${component} STREQUAL Runtime)
    set(CPACK_COMPONENT_${_sty_upper}_DEPENDS Runtime)
  endif()
endmacro()
sty_deb_package(Runtime libstylizetamro libs
  "cartoon-like stylization of camera video frames\nThe shared object libstylizeTamro.so.")
sty_deb_package(Development libstylizetamro-dev libdevel
  "development files of libstylizeTamro\nHeaders, CMake package (Sty::stylize) and pkg-config file.")
sty_deb_package(Tools stylizetamro-tools graphics
  "stylize command of libstylizeTamro\nPhotos and video files in nine cartoon styles.")
sty_deb_package(GStreamerPackage gstreamer1.0-stylizetamro video
  "GStreamer element of libstylizeTamro\nThe stylizetamro element: cartoon-like video.")
sty_deb_package(OBS obs-stylizetamro video
  "OBS Studio filter of libstylizeTamro\nThe Cartoon filter for webcams and media sources.")
sty_deb_package(Frei0r frei0r-plugin-stylizetamro video
  "frei0r filter of libstylizeTamro\nCartoon-like video in ffmpeg, MLT (Kdenlive, Shotcut) and GStreamer.")

# The GStreamer package carries a plugin of its own, whose origin is the README the package brings:
# the build tree's (component GStreamer, which cmake --install takes) names the source tree's, a
# path of the machine that built it. Only cpack, or --component GStreamerPackage, installs this one.
if(TARGET gststylizetamro)
  set(_sty_gst_doc ${CMAKE_INSTALL_DATAROOTDIR}/doc/${CPACK_DEBIAN_GSTREAMERPACKAGE_PACKAGE_NAME})
  sty_gstreamer_plugin(gststylizetamro_package ${CMAKE_BINARY_DIR}/bindings/gstreamer/package
                       "file://${CPACK_PACKAGING_INSTALL_PREFIX}/${_sty_gst_doc}/README.md")
  install(TARGETS gststylizetamro_package LIBRARY DESTINATION ${STY_GSTREAMER_PLUGIN_DIR}
          COMPONENT GStreamerPackage EXCLUDE_FROM_ALL)
  install(FILES bindings/gstreamer/README.md DESTINATION ${_sty_gst_doc}
          COMPONENT GStreamerPackage EXCLUDE_FROM_ALL)
endif()

# Java's JNI library belongs with its jar, which no package here carries.
get_cmake_property(CPACK_COMPONENTS_ALL COMPONENTS)
list(REMOVE_ITEM CPACK_COMPONENTS_ALL Java GStreamer)

include(CPack)
