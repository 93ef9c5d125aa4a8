# Install layout: headers, the shared library, a CMake package (Immersa::ImmersaLib), a pkg-config
# file and the command-line host.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(IMMERSA_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/ImmersaLib)

install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/immersa
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
        FILES_MATCHING PATTERN "*.h")

install(TARGETS ImmersaLib EXPORT ImmersaLibTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

install(EXPORT ImmersaLibTargets
        NAMESPACE Immersa::
        DESTINATION ${IMMERSA_CMAKE_DIR})

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/ImmersaLibConfig.cmake.in
        ${PROJECT_BINARY_DIR}/ImmersaLibConfig.cmake
        INSTALL_DESTINATION ${IMMERSA_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/ImmersaLibConfigVersion.cmake
        VERSION ${PROJECT_VERSION}
        COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/ImmersaLibConfig.cmake
              ${PROJECT_BINARY_DIR}/ImmersaLibConfigVersion.cmake
        DESTINATION ${IMMERSA_CMAKE_DIR})

file(RELATIVE_PATH IMMERSA_PC_TO_PREFIX "/prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/prefix")
configure_file(${PROJECT_SOURCE_DIR}/cmake/immersa.pc.in ${PROJECT_BINARY_DIR}/immersa.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/immersa.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

if(TARGET immersa)
    install(TARGETS immersa RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
