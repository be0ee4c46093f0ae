# Dialog layouts, one Qt Designer file per dialog id, served as ":/dialogs/<id>.ui".
qt_add_resources(stashfolioprores "dialogs"
  PREFIX "/dialogs"
  BASE ${CMAKE_CURRENT_SOURCE_DIR}/dialogs
  FILES
    dialogs/517.ui
    dialogs/515.ui
    dialogs/522.ui
    dialogs/534.ui
    dialogs/536.ui
    dialogs/562.ui
    dialogs/572.ui
    dialogs/578.ui
    dialogs/519.ui
    dialogs/518.ui
    dialogs/526.ui
    dialogs/537.ui
    dialogs/545.ui
    dialogs/511.ui
    dialogs/512.ui
    dialogs/513.ui
    dialogs/102.ui
)
target_link_libraries(stashfolioprores PRIVATE Qt6::Core)
