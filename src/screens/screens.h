// The front-end screens: title and attract walk, help, cheat dialog, key settings, story.
#pragma once
#include <cstdint>

// 1 to start a game, 0 to leave the program.
int16_t titleScreen();
void showStoryPage1();
// The record's name and score in page 1's box; again, over what it showed before.
void showRecord();
void showRecordAgain();
void showStoryPage2();
void showStoryPage3();

void helpScreen();
void showHelpTopic(int16_t topic);
void clearHelpPanel();

void cheatDialog();

void keySettingsScreen();
int16_t isAssignableKey(int16_t code);

void showInterlude(int16_t stage);
void showEnding();
