# Only the text helpers are fuzzed, built from their sources rather than the whole Widgets layer; the
# disk cache among them asks the view layer whether bytes are a picture.
target_sources(fuzz_WidgetsPictureUrl PRIVATE
  ${CMAKE_SOURCE_DIR}/Sources/Widgets/ColorText.cpp
  ${CMAKE_SOURCE_DIR}/Sources/Widgets/Digest.cpp
  ${CMAKE_SOURCE_DIR}/Sources/Widgets/ImageCache.cpp)
target_link_libraries(fuzz_WidgetsPictureUrl PRIVATE OpenSSL::Crypto veltrane_kit)
