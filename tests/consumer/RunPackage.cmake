# Builds the Debian package from the build tree, unpacks it into a fresh root as dpkg would
# install it (files owned by root), and plays from there as the unprivileged user nobody, who may
# read but not write the installed "plugins.csv": the tool and a host of its own, with no
# "IMMERSA" set and no "plugins.csv" in the working folder (the library finds its installation
# folder beside itself), and with a list of the user's in ~/.config/immersa/. Needs root (to own
# the files and to become nobody); skips without it.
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
                 usr/share/doc/immersa/README.md usr/share/doc/immersa/copyright
                 usr/share/doc/immersa/examples/room.json
                 usr/share/doc/immersa/examples/host/host.cpp
                 usr/share/doc/immersa/examples/driver/EffectLog.cpp)
    if(NOT EXISTS ${root}/${expected})
        message(FATAL_ERROR "the package lacks /${expected}")
    endif()
endforeach()

file(STRINGS ${root}/usr/share/doc/immersa/copyright copyright_lines LIMIT_COUNT 2)
expect_all("the copyright file" "${copyright_lines}"
           "^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/;"
           "Upstream-Name: ImmersaLib")

# A home of nobody's own, and a host built against the unpacked SDK, both where nobody reaches.
set(home ${root}-home)
file(REMOVE_RECURSE ${home} ${root}-host)
file(MAKE_DIRECTORY ${home})
# The host's description goes there too: the source tree may lie where nobody cannot read.
file(COPY ${SOURCE_DIR}/breeze.xml DESTINATION ${home})
set(breeze ${home}/breeze.xml)
run(${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${root}-host -G Ninja -DCMAKE_PREFIX_PATH=${root}/usr
    -DCMAKE_CXX_COMPILER=${CXX})
run(${CMAKE_COMMAND} --build ${root}-host)
foreach(folder ${home} ${root}-host)
    file(CHMOD_RECURSE ${folder} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
         GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endforeach()

# Runs ARGN as nobody from / with HOME set to the home above and neither IMMERSA nor
# XDG_CONFIG_HOME set; fails unless it ends with 0. Sets output to what it printed.
function(run_as_nobody what)
    execute_process(
        COMMAND setpriv --reuid=nobody --regid=nogroup --clear-groups
                ${CMAKE_COMMAND} -E env --unset=IMMERSA --unset=XDG_CONFIG_HOME --unset=DISPLAY
                HOME=${home} -- ${ARGN}
        WORKING_DIRECTORY /
        RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE errors)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${what} as nobody failed (${result}):\n${out}${errors}")
    endif()
    set(output "${out}${errors}" PARENT_SCOPE)
endfunction()

set(tool ${root}/usr/bin/immersa)
expect_needs_the_library(${tool})
set(storm ${root}/usr/share/doc/immersa/examples/storm-scene.xml)
set(installed ${root}/usr/lib/immersa)
# Nothing of nobody's own: the installation folder beside the library.
run_as_nobody("immersa --version" ${tool} --version)
expect_all("immersa --version as nobody" "${output}"
           "plug-in list: ${installed}/plugins.csv \\(the installation folder\\)")
run_as_nobody("immersa play" ${tool} play --step ${storm})
expect_all("immersa play as nobody" "${output}" "Loaded device driver successfuly!\n"
           "Found handle of the module!\n" "Played 30.0 s: 301 ticks")
run_as_nobody("a host" ${root}-host/consumer ${breeze})
expect_all("a host as nobody" "${output}" "Loaded device driver successfuly!\n"
           "played 16 ticks, effects at 3 of them\n"
           "Plug-in list: ${installed}/plugins.csv \\(the installation folder\\), "
           "folder\\), plug-ins from ${installed}/plugins\n")

# A list of the user's own: read before the installation's, its plug-ins taken from the
# installation folder when the user's folder has none of them.
set(room ${home}/.config/immersa)
file(WRITE ${room}/plugins.csv "ghost.so;1;\nglowpane.so;1;\n")
file(CHMOD_RECURSE ${home} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
     GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
file(CHMOD ${room}/plugins.csv PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
run_as_nobody("immersa --version with a list of the user's" ${tool} --version)
expect_all("immersa --version as nobody with a list of the user's" "${output}"
           "plug-in list: ${room}/plugins.csv \\(the user's room folder\\), plug-ins from "
           "${room}/plugins, then ${installed}/plugins\n")
run_as_nobody("a host with a list of the user's" ${root}-host/consumer ${breeze})
expect_all("a host as nobody with a list of the user's" "${output}"
           "No such device driver could be found: ghost.so\n"
           "cannot load ${installed}/plugins/ghost.so: "
           "Loaded device driver successfuly!\n" "played 16 ticks, effects at 3 of them\n"
           "Plug-in list: ${room}/plugins.csv \\(the user's room folder\\)")
file(REMOVE_RECURSE ${root} ${home} ${root}-host)
