/*
 * Picks the text before a score by exact comparison of the language name, so another spelling or
 * case falls through to English. Each text ends in a space because the caller appends the number
 * directly.
 */
#include "core/score_prefixes.h"

std::string BestScorePrefixFor(const std::string& language, bool atStart) {
    if (language == "Turkish") return "Rekor: ";
    if (language == "Spanish") return atStart ? "Mejor: " : "Mejor : ";
    if (language == "Portuguese") return atStart ? "Melhor: " : "Melhor : ";
    if (language == "Korean") return "최고 점수: ";
    if (language == "Japanese") return "ベストスコア: ";
    return "Best: ";
}

std::string TargetScorePrefixFor(const std::string& language) {
    if (language == "Turkish") return "Hedef: ";
    if (language == "Spanish" || language == "Portuguese") return "Objetivo: ";
    if (language == "Korean") return "대상: ";
    if (language == "Japanese") return "ターゲット: ";
    return "Target: ";
}
