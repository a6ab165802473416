# tarq_application: the renderer's root object, its set-up decisions (graphics
# API and device, device workarounds, worker and memory budgets), its entry
# points and its shutdown.
add_library(tarq_application
  src/application_choices.cpp
  src/application.cpp
  src/left_at_quit.cpp
)
target_include_directories(tarq_application PUBLIC include)
target_link_libraries(tarq_application PUBLIC strov tarq_app tarq_window tarq_workers tarq_interpreter tarq_pipeline
  tarq_shaders tarq_textures tarq_inspector)

aesk_add_test(tarq_application_choices_tests SOURCES tests/application/tarq_application_choices_tests.cpp LIBS tarq_application)
aesk_add_test(tarq_left_at_quit_tests SOURCES tests/application/tarq_left_at_quit_tests.cpp LIBS tarq_application)

# The Application on the real device (lavapipe) in a real SDL window (Xvfb),
# with strov's validation check, which looks at the Vulkan objects behind the
# interface.
if(AESK_TESTS)
  foreach(part setup entry frames)
    aesk_add_test(tarq_application_${part}_tests SOURCES tests/application/tarq_application_${part}_tests.cpp
      LIBS tarq_application hostos)
    target_include_directories(tarq_application_${part}_tests PRIVATE ${PROJECT_SOURCE_DIR}/lib/strov/src
      ${PROJECT_SOURCE_DIR}/lib/strov/tests)
    target_compile_definitions(tarq_application_${part}_tests PRIVATE VK_NO_PROTOTYPES)
  endforeach()
  # The game's picture end to end: lists from the fixture assembler.
  aesk_add_test(tarq_application_picture_tests SOURCES tests/application/tarq_application_picture_tests.cpp
    LIBS tarq_application hostos dlasm xxhash)
  target_include_directories(tarq_application_picture_tests PRIVATE ${PROJECT_SOURCE_DIR}/lib/strov/src
    ${PROJECT_SOURCE_DIR}/lib/strov/tests)
  target_compile_definitions(tarq_application_picture_tests PRIVATE VK_NO_PROTOTYPES)
  # A texture pack's PNG in that picture, against ImageMagick's drawing.
  aesk_add_test(tarq_replacement_picture_tests SOURCES tests/application/tarq_replacement_picture_tests.cpp
    LIBS tarq_application hostos dlasm xxhash nlohmann_json::nlohmann_json)
  target_include_directories(tarq_replacement_picture_tests PRIVATE ${PROJECT_SOURCE_DIR}/lib/strov/src
    ${PROJECT_SOURCE_DIR}/lib/strov/tests)
  target_compile_definitions(tarq_replacement_picture_tests PRIVATE VK_NO_PROTOTYPES)
endif()
# The same frame to the swap chain as fast as it goes (frames per second).
aesk_add_bench(tarq_picture_bench SOURCES bench/tarq_picture_bench.cpp LIBS tarq_application dlasm xxhash)
