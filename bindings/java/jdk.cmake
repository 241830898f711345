# Finds a JDK (javac, jar) and the JNI headers for the Java binding; sets STY_JDK_FOUND. Debian puts
# no JAVA_HOME in the environment, so without one the JDK is the one javac belongs to. For Android the
# JDK is the build machine's and jni.h the NDK's; other cross builds have no JVM to load the glue.
set(STY_JDK_FOUND OFF)
if((CMAKE_CROSSCOMPILING AND NOT ANDROID) OR STY_BUILD_FUZZERS)
  return()
endif()
find_package(Java 1.8 COMPONENTS Development QUIET)
if(NOT Java_Development_FOUND)
  return()
endif()
if(NOT JAVA_HOME AND NOT DEFINED ENV{JAVA_HOME})
  get_filename_component(_sty_javac "${Java_JAVAC_EXECUTABLE}" REALPATH)
  get_filename_component(JAVA_HOME "${_sty_javac}/../.." ABSOLUTE)
endif()
# Only the headers: the glue takes the JNI functions from the JVM that loads it, and links no libjvm.
# The NDK's jni.h is on the compiler's own include path.
if(ANDROID)
  set(STY_JDK_FOUND ON)
  return()
endif()
find_package(JNI QUIET)
if(JAVA_INCLUDE_PATH)
  set(STY_JDK_FOUND ON)
endif()
