# The renderer's application window (an SDL window, host-made or its own).
find_package(SDL2 REQUIRED)

add_library(tarq_window src/application_window.cpp)
target_include_directories(tarq_window PUBLIC include)
target_link_libraries(tarq_window PUBLIC SDL2::SDL2 strov tarq_app)

aesk_add_test(tarq_application_window_tests SOURCES tests/application/tarq_application_window_tests.cpp LIBS tarq_window)

# The renderer's file dialogs belong with its other host-facing utilities.
target_sources(tarq_app PRIVATE src/file_dialog.cpp)

aesk_add_test(tarq_file_dialog_tests SOURCES tests/application/tarq_file_dialog_tests.cpp LIBS tarq_app)
