# tarq_application: the renderer's root object, its set-up decisions (graphics
# API and device, device workarounds, worker and memory budgets), its entry
# points and its shutdown.
add_library(tarq_application
  src/application_choices.cpp
)
target_include_directories(tarq_application PUBLIC include)
target_link_libraries(tarq_application PUBLIC strov tarq_app)

aesk_add_test(tarq_application_choices_tests SOURCES tests/tarq_application_choices_tests.cpp LIBS tarq_application)
