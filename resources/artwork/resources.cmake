# The icons and bitmaps (README.md beside this file), compiled in with Qt's resource system as
# ":/bitmaps/<id>.png" and ":/icons/<id>/<size>.png"; they register themselves when the library
# is loaded. Only Qt Core comes with them: the command-line tool, which uses the string lookup,
# still loads no GUI library.
set(artwork_bitmaps 100 100@2x 119 120 121 122 124 271 272 277 278 285 287)
set(artwork_icons 5000/16 5000/32 5000/48 5000/256 5005/16 5007/16 5010/16 5011/16 5012/16 5013/16 5014/16)
list(TRANSFORM artwork_bitmaps REPLACE "(.+)" "artwork/png/bitmaps/\\1.png")
list(TRANSFORM artwork_icons REPLACE "(.+)" "artwork/png/icons/\\1.png")
qt_add_resources(stashfolioprores "artwork"
  PREFIX "/"
  BASE ${CMAKE_CURRENT_SOURCE_DIR}/artwork/png
  FILES ${artwork_bitmaps} ${artwork_icons}
)
target_link_libraries(stashfolioprores PRIVATE Qt6::Core)
