// The page the view serves, compiled into the plug-in from page/ (EmbedPage.cmake), so that the
// page always matches the stream the plug-in writes and no file beside the plug-in can go missing.
#ifndef ROOM_VIEWPAGE_H
#define ROOM_VIEWPAGE_H

#include <cstddef>

namespace room {

struct PageFile {
    const char* path;         // as requested: "/", "/view.css", "/view.js"
    const char* contentType;  // every file is UTF-8 text
    const unsigned char* bytes;
    std::size_t size;
};

// The files of the page; count is set to their number.
const PageFile* pageFiles(std::size_t& count);

}  // namespace room

#endif
