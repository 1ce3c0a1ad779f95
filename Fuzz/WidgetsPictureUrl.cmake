# Only the text helpers are fuzzed: built from their sources so the target needs no view layer.
target_sources(fuzz_WidgetsPictureUrl PRIVATE
  ${CMAKE_SOURCE_DIR}/Sources/Widgets/ColorText.cpp
  ${CMAKE_SOURCE_DIR}/Sources/Widgets/Digest.cpp
  ${CMAKE_SOURCE_DIR}/Sources/Widgets/ImageCache.cpp)
target_link_libraries(fuzz_WidgetsPictureUrl PRIVATE OpenSSL::Crypto)
