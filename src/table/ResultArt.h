#pragma once
// The result screen's medals: "Result/medal-1" (gold), "-2" (silver) and "-3" (bronze), drawn by
// our own code and registered with the engine's picture catalogue on first use.
#include <string>

// The medal for a placing from 1; places beyond the third get none (an empty name).
std::string medalPicture(int place);
// Registers the medals once per engine (later calls do nothing).
void registerResultArt();
