# How the project's driver plug-ins are built: a core object library (which tests and benchmarks
# drive directly) and the module around it, with the entry functions as its only exports. A
# plug-in links nothing of ImmersaLib.
include(CheckCXXCompilerFlag)
check_cxx_compiler_flag(-fno-gnu-unique IMMERSA_HAS_NO_GNU_UNIQUE)

# The header-only helpers every plug-in shares ("common/NumberText.h", ...), and the folder of
# their operating system's part ("OwnModule.h").
if(WIN32)
    set(immersa_driver_common_system ${PROJECT_SOURCE_DIR}/drivers/common/win32)
else()
    set(immersa_driver_common_system ${PROJECT_SOURCE_DIR}/drivers/common/posix)
endif()

# The settings every plug-in core shares.
function(immersa_plugin_core core)
    set_target_properties(${core} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    target_include_directories(${core} PUBLIC ${PROJECT_SOURCE_DIR}/include
                                              ${CMAKE_CURRENT_SOURCE_DIR}
                                              ${PROJECT_SOURCE_DIR}/drivers
                                              ${immersa_driver_common_system})
    # Without it, GCC makes the standard library's inline statics unique symbols, and the system
    # then never unloads the plug-in.
    if(IMMERSA_HAS_NO_GNU_UNIQUE)
        target_compile_options(${core} PUBLIC -fno-gnu-unique)
    endif()
    immersa_target_warnings(${core})
endfunction()

# The module NAME (NAME.so, NAME.dll) from ENTRY_SOURCE and the objects of CORE, built into the
# build tree's plugins/ folder. VERSION_SCRIPT keeps the entry functions the only exports on
# Linux; on Windows their dllexport does.
function(immersa_add_plugin name entry_source core version_script)
    add_library(${name} MODULE ${entry_source} $<TARGET_OBJECTS:${core}>)
    target_link_libraries(${name} PRIVATE ${core})
    set_target_properties(${name} PROPERTIES
        PREFIX "" SUFFIX ${CMAKE_SHARED_MODULE_SUFFIX}
        LIBRARY_OUTPUT_DIRECTORY ${IMMERSA_BUILD_INSTALLATION_DIR}/plugins)
    if(NOT WIN32)
        set_target_properties(${name} PROPERTIES LINK_DEPENDS ${version_script})
        target_link_options(${name} PRIVATE -Wl,--version-script=${version_script})
    endif()
    immersa_target_warnings(${name})
endfunction()
