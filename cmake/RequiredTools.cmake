# A test or reference that cannot be built for want of a tool is left out
# with a warning. In a run that must have every one (./test.sh sets
# AESK_REQUIRE_TOOLS in the environment; -DAESK_REQUIRE_TOOLS=ON does the
# same) the configuration stops instead, so such a suite never passes
# without the tests it lost.
set(AESK_REQUIRE_TOOLS OFF CACHE BOOL
  "Stop the configuration when a tool that a test needs is missing (also when the AESK_REQUIRE_TOOLS environment variable is set to anything but empty or 0)")

function(aesk_tools_missing text)
  set(required "$ENV{AESK_REQUIRE_TOOLS}")
  if(AESK_REQUIRE_TOOLS OR (NOT required STREQUAL "" AND NOT required STREQUAL "0"))
    message(FATAL_ERROR "${text}; AESK_REQUIRE_TOOLS asks for every test")
  endif()
  message(WARNING "${text}")
endfunction()
