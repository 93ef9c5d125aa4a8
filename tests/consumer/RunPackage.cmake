# Builds the Debian package from the build tree, unpacks it into a fresh root as dpkg would
# install it (files owned by root), and plays a description from there as the unprivileged user
# nobody, who may read but not write the installed "plugins.csv". Needs root (to own the files and
# to become nobody); skips without it.
execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT uid STREQUAL "0")
    message("SKIPPED: unpacking the package as its owner root and playing as nobody needs root")
    return()
endif()

include(${CMAKE_CURRENT_LIST_DIR}/ScriptChecks.cmake)

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
run(cpack -G DEB --config ${BUILD_DIR}/CPackConfig.cmake -B ${WORK_DIR}/package)
set(deb ${WORK_DIR}/package/immersa_${VERSION}_amd64.deb)
if(NOT EXISTS ${deb})
    message(FATAL_ERROR "cpack made no ${deb}:\n${last_output}")
endif()

# The root goes where nobody can reach it wherever the build tree lies; it stays after a failure,
# for a look, and goes with the next run.
string(MD5 build_key "${BUILD_DIR}")
set(root /tmp/immersa-package-root-${build_key})
file(REMOVE_RECURSE ${root})
run(dpkg-deb -x ${deb} ${root})
file(CHMOD ${root} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
     GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
foreach(expected usr/bin/immersa usr/lib/libImmersaLib.so.0 usr/include/immersa/Immersa.h
                 usr/lib/cmake/ImmersaLib/ImmersaLibConfig.cmake usr/lib/pkgconfig/immersa.pc
                 usr/lib/immersa/plugins.csv usr/lib/immersa/plugins/glowpane.so
                 usr/share/doc/immersa/hosting.md usr/share/doc/immersa/writing-a-driver.md
                 usr/share/doc/immersa/examples/host/host.cpp
                 usr/share/doc/immersa/examples/driver/EffectLog.cpp)
    if(NOT EXISTS ${root}/${expected})
        message(FATAL_ERROR "the package lacks /${expected}")
    endif()
endforeach()

set(tool ${root}/usr/bin/immersa)
expect_needs_the_library(${tool})
# As nobody, from a working directory without "plugins.csv": the tool finds its installation
# folder beside it, and the description is the one the guides name.
execute_process(
    COMMAND setpriv --reuid=nobody --regid=nogroup --clear-groups
            ${CMAKE_COMMAND} -E env --unset=IMMERSA --unset=DISPLAY --
            ${tool} play --step ${root}/usr/share/doc/immersa/examples/storm-scene.xml
    WORKING_DIRECTORY /
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "immersa play as nobody failed (${result}):\n${output}${errors}")
endif()
expect_all("immersa play as nobody" "${output}${errors}" "Loaded device driver successfuly!\n"
           "Found handle of the module!\n" "Played 30.0 s: 301 ticks")
file(REMOVE_RECURSE ${root})
