# Extra link settings of gcplatform: zlib for the PNG reader of the picture libraries.
find_package(ZLIB REQUIRED)
target_link_libraries(gcplatform PRIVATE ZLIB::ZLIB)
