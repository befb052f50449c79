# Placeholder until the font generator lands.
set(QV_FONT_GENERATED "")
