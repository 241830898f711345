# Install rules: the shared object, its headers, the tool, and the files that let other builds find
# them: a pkg-config file and a CMake package exporting Sty::stylize.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(STY_CMAKE_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/stylizeTamro CACHE STRING
    "Where the CMake package files go, relative to the prefix")

install(TARGETS stylize EXPORT stylizeTamroTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Runtime
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/stylizeTamro
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT Development
  FILES_MATCHING PATTERN "*.h")

if(TARGET stylize_cli)
  # The installed tool finds the installed library next to it, wherever the prefix is.
  file(RELATIVE_PATH _sty_bin_to_lib ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
  set_target_properties(stylize_cli PROPERTIES INSTALL_RPATH "$ORIGIN/${_sty_bin_to_lib}")
  install(TARGETS stylize_cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Tools)
endif()

# CMake package: find_package(stylizeTamro) then target_link_libraries(app Sty::stylize).
install(EXPORT stylizeTamroTargets NAMESPACE Sty::
  DESTINATION ${STY_CMAKE_INSTALL_DIR} COMPONENT Development)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/stylizeTamroConfig.cmake.in
  ${PROJECT_BINARY_DIR}/stylizeTamroConfig.cmake
  INSTALL_DESTINATION ${STY_CMAKE_INSTALL_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/stylizeTamroConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/stylizeTamroConfig.cmake ${PROJECT_BINARY_DIR}/stylizeTamroConfigVersion.cmake
  DESTINATION ${STY_CMAKE_INSTALL_DIR} COMPONENT Development)

# pkg-config: paths relative to the .pc file itself, so the tree works under any prefix, also one
# given only at install time (cmake --install --prefix, DESTDIR).
file(RELATIVE_PATH STY_PC_TO_PREFIX ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" STY_PC_TO_PREFIX "${STY_PC_TO_PREFIX}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/stylizeTamro.pc.in ${PROJECT_BINARY_DIR}/stylizeTamro.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/stylizeTamro.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT Development)
