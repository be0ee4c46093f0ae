# Menus 101, 177, 181, 183 and 184 and accelerator table 105 of the resource library, readable
# at run time as ":/menus/<id>.menu" and ":/menus/<id>.accel" once the library is loaded.
qt_add_resources(stashfolioprores "menus"
  PREFIX "/menus"
  BASE ${CMAKE_CURRENT_SOURCE_DIR}/menus
  FILES
    menus/101.menu
    menus/177.menu
    menus/181.menu
    menus/183.menu
    menus/184.menu
    menus/105.accel
)
target_link_libraries(stashfolioprores PRIVATE Qt6::Core)
