#include "core/regional/locale_value_reader.h"

#include <charconv>
#include <optional>

namespace velmora {

namespace {

// A source that hands back more than the buffer holds has not honoured the size; the value is
// then treated as one that did not fit.
std::optional<std::string> Query(LocaleSource& source, std::uint32_t type, std::size_t size) {
  std::optional<std::string> value = source.LocaleInfo(type, size);
  if (value && value->size() >= size) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

std::string LocaleValueReader::Text(std::uint32_t type, std::string_view fallback) {
  std::optional<std::string> value = Query(source_, type, kTextBufferSize);
  return value ? *std::move(value) : std::string(fallback);
}

char LocaleValueReader::Byte(std::uint32_t type, char fallback) {
  std::optional<std::string> value = Query(source_, type, kByteBufferSize);
  if (!value) {
    return fallback;
  }
  return value->empty() ? '\0' : value->front();
}

std::string LocaleValueReader::Name(std::uint32_t type, std::string_view fallback) {
  std::optional<std::string> value = Query(source_, type, kTextBufferSize);
  return value && !value->empty() ? *std::move(value) : std::string(fallback);
}

int LocaleValueReader::Number(std::uint32_t type, std::string_view fallback) {
  std::optional<std::string> value = Query(source_, type, kTextBufferSize);
  std::optional<int> number = ParseLocaleInteger(value ? std::string_view(*value) : fallback);
  if (number) {
    return *number;
  }
  // Fallback texts are integers by construction; 0 only guards a caller that passed none.
  return ParseLocaleInteger(fallback).value_or(0);
}

std::optional<int> ParseLocaleInteger(std::string_view text) {
  int number = 0;
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, number);
  if (text.empty() || error != std::errc{} || stop != end) {
    return std::nullopt;
  }
  return number;
}

}  // namespace velmora
