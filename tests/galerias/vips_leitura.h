#pragma once
// Reads a picture's recorded resolution with libvips (kept apart from Qt headers).
#include <string>
double dpi_gravado(const std::string& caminho);
