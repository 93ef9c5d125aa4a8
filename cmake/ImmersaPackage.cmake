# The Debian package immersa_<version>_amd64.deb, built by `cpack -G DEB` in the build tree (or
# `./dev package`): everything the install rules put under /usr, with the dependencies that
# dpkg-shlibdeps finds for the library, the tool and the plug-ins.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME immersa)
set(CPACK_PACKAGE_VENDOR "ImmersaLib")
set(CPACK_PACKAGE_CONTACT "ImmersaLib developers <immersa@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Sensory effects in step with video: library, SDK, command-line host and simulator driver")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# (CPack adds the ldconfig calls after installing and removing the shared library itself.)
# Headers and the CMake package are of no use without what they are built with.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "g++, cmake, pkg-config")
set(CPACK_STRIP_FILES OFF)
include(CPack)
