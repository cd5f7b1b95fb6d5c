"""The menu scene and the game's other screens, laid out as interface widgets in scene data."""
