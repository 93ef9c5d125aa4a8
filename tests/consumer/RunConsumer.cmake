# Installs the build tree into a fresh prefix, checks that the installed tool links the shared
# library and holds no copy of it, then builds and runs against it, as a host writer and a driver
# writer would: the consumer project through find_package and through pkg-config
# (each plays a description through glowpane from the installed folder and records
# libImmersaLib.so.0), the example host with the example driver added to a copy of the installed
# folder, the example driver under a timeline with pauses and seeks, the installed tool handing
# video frames to the example driver, and the example host against the build tree.
file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)
set(description ${SOURCE_DIR}/breeze.xml)

include(${CMAKE_CURRENT_LIST_DIR}/ScriptChecks.cmake)

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
foreach(expected include/immersa/EffectEntry.h include/immersa/ClassificationSchemes.h
                 include/immersa/DeviceInterface.h include/immersa/Immersa.h
                 include/immersa/Inspection.h lib/libImmersaLib.so lib/libImmersaLib.so.0
                 lib/libImmersaLib.so.${VERSION} lib/pkgconfig/immersa.pc
                 lib/cmake/ImmersaLib/ImmersaLibConfig.cmake bin/immersa
                 lib/immersa/plugins.csv lib/immersa/plugins/glowpane.so)
    if(NOT EXISTS ${prefix}/${expected})
        message(FATAL_ERROR "the install lacks ${expected}")
    endif()
endforeach()

# One copy of the library in the tool's process.
expect_needs_the_library(${prefix}/bin/immersa)
expect_no_copy_of_the_library(${prefix}/bin/immersa)

# Plays through the installed folder, without a display (glowpane then plays without a window).
set(installed_folder_env ${CMAKE_COMMAND} -E env --unset=DISPLAY IMMERSA=${prefix}/lib/immersa --)
set(consumer_lines
    "ImmersaLib ${VERSION} Light urn:mpeg:mpeg-v:01-SI-LocationCS-NS:\\*"
    "Loaded device driver successfuly!\n"
    "Found handle of the module!\n"
    "played 16 ticks, effects at 3 of them\n"
    "Plug-in list: ${prefix}/lib/immersa/plugins.csv \\(the folder named by IMMERSA\\), "
    "IMMERSA\\), plug-ins from ${prefix}/lib/immersa/plugins\n")

run(${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR}/cmake-build -G Ninja
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_CXX_COMPILER=${CXX})
run(${CMAKE_COMMAND} --build ${WORK_DIR}/cmake-build)
run(${installed_folder_env} ${WORK_DIR}/cmake-build/consumer ${description})
expect_all("the find_package consumer" "${last_output}" ${consumer_lines})
expect_needs_the_library(${WORK_DIR}/cmake-build/consumer)

set(ENV{PKG_CONFIG_PATH} ${prefix}/lib/pkgconfig)
execute_process(COMMAND pkg-config --cflags --libs immersa OUTPUT_VARIABLE flags
                RESULT_VARIABLE result OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "pkg-config does not know immersa")
endif()
separate_arguments(flags UNIX_COMMAND "${flags}")
run(${CXX} -std=c++17 ${SOURCE_DIR}/consumer.cpp ${flags} -Wl,-rpath,${prefix}/lib
    -o ${WORK_DIR}/pkgconfig-consumer)
run(${installed_folder_env} ${WORK_DIR}/pkgconfig-consumer ${description})
expect_all("the pkg-config consumer" "${last_output}" ${consumer_lines})
expect_needs_the_library(${WORK_DIR}/pkgconfig-consumer)

# The examples, each a project of its own.
foreach(example host driver)
    run(${CMAKE_COMMAND} -S ${EXAMPLES_DIR}/${example} -B ${WORK_DIR}/${example}-build -G Ninja
        -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_CXX_COMPILER=${CXX})
    run(${CMAKE_COMMAND} --build ${WORK_DIR}/${example}-build)
endforeach()
expect_needs_the_library(${WORK_DIR}/host-build/host)
run(readelf -d ${WORK_DIR}/driver-build/effectlog.so)
if(last_output MATCHES "ImmersaLib")
    message(FATAL_ERROR "the example driver links ImmersaLib:\n${last_output}")
endif()

# A copy of the installed folder with the example driver beside glowpane.
set(folder ${WORK_DIR}/folder)
file(COPY ${prefix}/lib/immersa/ DESTINATION ${folder})
file(COPY ${WORK_DIR}/driver-build/effectlog.so DESTINATION ${folder}/plugins)
file(WRITE ${folder}/plugins.csv "glowpane.so;1;\neffectlog.so;1;\n")
set(folder_env ${CMAKE_COMMAND} -E env --unset=DISPLAY IMMERSA=${folder} --)

run(${folder_env} ${WORK_DIR}/host-build/host ${description} 50)
expect_all("the example host" "${last_output}"
           "effectlog: 3 effects\n"
           "effectlog: 0.0 s Light true\n"
           "effectlog: 0.5 s Wind true\n"
           "effectlog: 1.2 s Vibration true\n"
           "device error at 1.2 s: effectlog: no intensity at 1.2 s\n"
           "played [^\n]*breeze.xml to 1.5 s\n")

# The example driver under the times a real player reports: a pause repeats one time (each effect
# is played once), a seek back and one forward play what is in force at the new time, and the
# effects jumped over are not lost.
run(${folder_env} ${WORK_DIR}/cmake-build/timeline ${description}
    0.0 0.1 0.1 0.1 0.2 0.3 0.4 0.5 0.5 0.5 0.6 0.2 0.3 1.4 1.4 1.5)
string(REGEX MATCHALL "(at|effectlog:) [^\n]*\n" timeline_lines "${last_output}")
string(JOIN "" timeline_lines ${timeline_lines})
set(expected_timeline [=[
effectlog: 3 effects
effectlog: automatic colour off
at 0.0
effectlog: 0.0 s Light true
at 0.1
at 0.1
at 0.1
at 0.2
at 0.3
at 0.4
at 0.5
effectlog: 0.5 s Wind true
at 0.5
at 0.5
at 0.6
at 0.2
effectlog: 0.2 s Light true (since 0.0 s)
at 0.3
at 1.4
effectlog: 1.4 s Light true (since 0.0 s)
effectlog: 1.4 s Wind true (since 0.5 s)
effectlog: 1.4 s Vibration true (since 1.2 s)
at 1.4
at 1.5
]=])
if(NOT timeline_lines STREQUAL expected_timeline)
    message(FATAL_ERROR "the example driver under pauses and seeks printed:\n${timeline_lines}"
                        "instead of:\n${expected_timeline}")
endif()

execute_process(COMMAND ${folder_env} ${WORK_DIR}/host-build/host ${description} fast
                RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 2 OR NOT errors MATCHES "usage: ")
    message(FATAL_ERROR "the example host took a speed of \"fast\" (${result}):\n${errors}")
endif()

# The build tree is a package too: the host example, built against it without installing.
run(${CMAKE_COMMAND} -S ${EXAMPLES_DIR}/host -B ${WORK_DIR}/host-build-tree-build -G Ninja
    -DImmersaLib_DIR=${BUILD_DIR} -DCMAKE_CXX_COMPILER=${CXX})
run(${CMAKE_COMMAND} --build ${WORK_DIR}/host-build-tree-build)
run(${CMAKE_COMMAND} -E env --unset=DISPLAY IMMERSA=${BUILD_DIR}/immersa --
    ${WORK_DIR}/host-build-tree-build/host ${description} 50)
expect_all("the example host built against the build tree" "${last_output}"
           "Loaded device driver successfuly!
" "played [^
]*breeze.xml to 1.5 s
")

# Frames of one colour for automatic colour: every region gets that colour ("d2x" is 100 50 120).
string(REPEAT "d2x" 3072 frame)
file(WRITE ${WORK_DIR}/frames.rgb "${frame}${frame}")
string(REPEAT " [^ =]+=100,50,120" 8 eight_regions)
run(${folder_env} ${prefix}/bin/immersa play --step --until 0.1 --frames ${WORK_DIR}/frames.rgb
    --frame-size 64x48 ${EXAMPLES_DIR}/sunset-autocolor.xml)
expect_all("the installed tool with the example driver" "${last_output}"
           "effectlog: automatic colour on\n"
           "effectlog: frame${eight_regions}\n"
           "Frames: 2 read, 2 taken, 0 dropped\n")
