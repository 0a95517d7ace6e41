"""The game's content builders: every generated scene and template.

base holds the building blocks (objects, meshes, zones, interface rectangles, calls, the
palette, writing); each other module builds one family of scenes or templates from them and
imports only base and the modules it builds on:

    vehicles   the seven cars (gameplay templates, showroom looks)
    city       street lamps, masts, windsock, billboard, and the city group's props
    world      the map (ground, city, off-road area, airport)
    courses    briefing zones, level courses, destructible-set templates
    play       cash pickups, gate and lamp, markers, the objective marker
    ads        the ad controller's template and the pieces of the scenes' ads
    hud        the gameplay interface
    gameplay   the gameplay scene
    frontend   the start-up and menu scenes
"""
from . import ads, courses, frontend, gameplay, vehicles


def build_all():
    """Writes every generated scene and template."""
    gameplay.write_scene()
    vehicles.write_templates()
    courses.write_templates()
    ads.write_template()
    frontend.write_scenes()
