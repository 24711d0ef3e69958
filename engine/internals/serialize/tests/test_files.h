/*
 * File helpers for the serializer tests: whole files in and out, unchanged, as bytes or text, and
 * the path of a golden file by name.
 */
#pragma once

#include "engine/internals/logger/testing/temporary_folder.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

std::vector<std::uint8_t> readBytes(const std::filesystem::path& path);
std::string readText(const std::filesystem::path& path);
void writeBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);
void writeText(const std::filesystem::path& path, const std::string& text);
std::filesystem::path goldenFile(const std::string& name);
