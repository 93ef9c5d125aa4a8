# The room's web view: cpp-httplib and the page compiled in from page/. On Linux Debian's
# libcpp-httplib-dev, a shared library built with TLS and compression (which the view leaves
# unused); on Windows the same version's single header (cmake/windows-deps.sh), header-only.
if(WIN32)
    find_path(CPP_HTTPLIB_INCLUDE_DIR httplib.h REQUIRED)
    add_library(view_httplib INTERFACE)
    target_include_directories(view_httplib SYSTEM INTERFACE ${CPP_HTTPLIB_INCLUDE_DIR})
    target_link_libraries(view_httplib INTERFACE ws2_32)
else()
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(CPP_HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
    add_library(view_httplib INTERFACE)
    target_link_libraries(view_httplib INTERFACE PkgConfig::CPP_HTTPLIB)
endif()

set(view_page_files ${CMAKE_CURRENT_SOURCE_DIR}/view/page/index.html
                    ${CMAKE_CURRENT_SOURCE_DIR}/view/page/view.css
                    ${CMAKE_CURRENT_SOURCE_DIR}/view/page/view.js)
set(view_page_source ${CMAKE_CURRENT_BINARY_DIR}/view/ViewPage.cpp)
add_custom_command(OUTPUT ${view_page_source}
    COMMAND ${CMAKE_COMMAND} -DPAGE_DIR=${CMAKE_CURRENT_SOURCE_DIR}/view/page
            -DOUTPUT=${view_page_source} -P ${CMAKE_CURRENT_SOURCE_DIR}/view/EmbedPage.cmake
    DEPENDS ${view_page_files} ${CMAKE_CURRENT_SOURCE_DIR}/view/EmbedPage.cmake
    COMMENT "Embedding the room view's page")
set(view_platform_sources view/posix/ListenSocket.cpp)
if(WIN32)
    set(view_platform_sources view/win32/ListenSocket.cpp)
endif()
target_sources(room_outputs PRIVATE
    ${view_platform_sources}
    view/LatestMessage.cpp
    view/ViewJson.cpp
    view/ViewOutput.cpp
    ${view_page_source})
target_include_directories(room_outputs PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/view)
target_link_libraries(room_outputs PUBLIC view_httplib)
