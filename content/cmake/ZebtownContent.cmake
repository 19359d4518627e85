# The content build's functions. Each makes one custom command per output,
# which depends on its sources and on the tool that writes it, so an edit
# rebuilds exactly the files it feeds. Sources are named relative to the
# calling CMakeLists.txt's folder; outputs relative to the content root, which
# is ZT_CONTENT_ROOT of the caller (build/content/published for the game's
# content, build/fixtures/<set> for a fixture set) unless ROOT names another.
# Every output joins the ZT_CONTENT_OUTPUTS property of the calling folder;
# zebtown_content_target makes the folder's target from it.
#
#   zebtown_db(SOURCE <file.json> [OUTPUT <path.sb>] [ROOT <dir>])
#   zebtown_strings(<hal> [ROOT_COPY] [ROOT <dir>])
#   zebtown_fonts(DATABASE <fonts.json> [FILES <file>...] [ROOT <dir>])
#   zebtown_layouts(SOURCE <layouts.json> [CONTRACT <contract> GENERATOR <tool>] [OVERLAY <layouts.json>]
#                   [ROOT <dir>])
#   zebtown_device_layouts(BASE <layouts.json> SOURCE <device layouts.json> GENERATOR <tool> ROOT <dir>)
#   zebtown_pack(OUTPUT <path.m3g> FOLDER <pictures> [OPTIONS <ztexpack option>...]
#                [ROOT_COPY <path.m3g>] [ROOT <dir>])
#   zebtown_copy(OUTPUT <path> SOURCE <file> [ROOT <dir>])
#   zebtown_model(SOURCE <recipe.json> [OUTPUT <path.m3g>] [ROOT <dir>])
#   zebtown_humanoid(SOURCES <folder> BASE_MODEL <name> [OUTPUT <path.m3g>] [ROOT <dir>])
#   zebtown_texture(SOURCE <picture.txt|.png> [OUTPUT <path.m3g>] [ROOT <dir>])
#   zebtown_particle(SOURCE <effect.json> [OUTPUT <path.bin>] [ROOT <dir>])
#   zebtown_launch_image(SOURCE <picture.txt> OUTPUT <path.png> SCALE <n> [ROOT <dir>])
#   zebtown_sound(SOURCE <sound.json> OUTPUT <path.fev> [ROOT <dir>])
#   zebtown_content_target(<name>)

# The system interpreter first: a version manager's shim on the PATH costs a
# second or more at every start, once per picture.
find_program(ZT_PICTURE_PYTHON python3 HINTS /usr/bin REQUIRED)
set(ZT_TEXT_PICTURE_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/text_picture.py)
set(ZT_LAUNCH_IMAGE_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/launch_image.py)

# The absolute output path of RELATIVE below ROOT (or the caller's ZT_CONTENT_ROOT).
function(zt_content_output output_var relative root)
    if(NOT root)
        set(root ${ZT_CONTENT_ROOT})
    endif()
    if(NOT root)
        message(FATAL_ERROR "content: no ROOT and no ZT_CONTENT_ROOT for ${relative}")
    endif()
    set(${output_var} ${root}/${relative} PARENT_SCOPE)
endfunction()

# The absolute path of a source named relative to the calling folder.
function(zt_content_source source_var source)
    if(IS_ABSOLUTE ${source})
        set(${source_var} ${source} PARENT_SCOPE)
    else()
        get_filename_component(absolute ${CMAKE_CURRENT_SOURCE_DIR}/${source} ABSOLUTE)
        set(${source_var} ${absolute} PARENT_SCOPE)
    endif()
endfunction()

function(zt_content_add_output output)
    set_property(DIRECTORY APPEND PROPERTY ZT_CONTENT_OUTPUTS ${output})
endfunction()

# One zdb database from its JSON source. zdb runs from the project's root with
# the source's path relative to it, so that its message names the file as the
# author knows it (content/data/...). zdb writes beside the output and renames
# only a whole database over it, so a failure leaves no half-written file.
function(zebtown_db)
    cmake_parse_arguments(PARSE_ARGV 0 ZT "" "SOURCE;OUTPUT;ROOT" "")
    zt_content_source(source ${ZT_SOURCE})
    if(NOT ZT_OUTPUT)
        file(RELATIVE_PATH ZT_OUTPUT ${CMAKE_CURRENT_SOURCE_DIR} ${source})
        string(REGEX REPLACE "\\.json$" ".sb" ZT_OUTPUT ${ZT_OUTPUT})
    endif()
    zt_content_output(output ${ZT_OUTPUT} "${ZT_ROOT}")
    get_filename_component(output_dir ${output} DIRECTORY)
    file(RELATIVE_PATH source_from_root ${PROJECT_SOURCE_DIR} ${source})
    add_custom_command(OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${output_dir}
        COMMAND zdb build ${source_from_root} ${output}
        DEPENDS ${source} zdb
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
        COMMENT "Content: ${source_from_root}"
        VERBATIM)
    zt_content_add_output(${output})
endfunction()

# The string tables of one language: every strings/<hal>/*.json becomes
# strings/<hal>/<name>.sb, the folder that start-up mounts over /published for
# that language. ROOT_COPY also publishes each table at /published/<name>.sb,
# which is what a language without a table of that name reads.
function(zebtown_strings hal)
    cmake_parse_arguments(PARSE_ARGV 1 ZT "ROOT_COPY" "ROOT" "")
    file(GLOB tables CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/strings/${hal}/*.json)
    if(NOT tables)
        message(FATAL_ERROR "content: no string tables in strings/${hal}/")
    endif()
    foreach(table ${tables})
        get_filename_component(name ${table} NAME_WE)
        zebtown_db(SOURCE ${table} OUTPUT strings/${hal}/${name}.sb ROOT "${ZT_ROOT}")
        if(ZT_ROOT_COPY)
            zt_content_output(built strings/${hal}/${name}.sb "${ZT_ROOT}")
            zebtown_copy(SOURCE ${built} OUTPUT ${name}.sb ROOT "${ZT_ROOT}")
        endif()
    endforeach()
endfunction()

# The font database at fonts/<name>.sb and the files it and the platform-font
# table name, copied into fonts/ beside it.
function(zebtown_fonts)
    cmake_parse_arguments(PARSE_ARGV 0 ZT "" "DATABASE;ROOT" "FILES")
    zt_content_source(database ${ZT_DATABASE})
    get_filename_component(name ${database} NAME_WE)
    zebtown_db(SOURCE ${database} OUTPUT fonts/${name}.sb ROOT "${ZT_ROOT}")
    foreach(file ${ZT_FILES})
        zt_content_source(source ${file})
        get_filename_component(file_name ${source} NAME)
        zebtown_copy(OUTPUT fonts/${file_name} SOURCE ${source} ROOT "${ZT_ROOT}")
    endforeach()
endfunction()

# The layout database at layouts/<name>.sb from the hand-made layouts. CONTRACT
# names the file of the layouts that must exist; GENERATOR, a tool target run as
# "GENERATOR stub-layouts SOURCE CONTRACT COMPLETED", writes the hand-made layouts and a
# grey-box stub for each missing one into COMPLETED (in the build tree), which
# is then compiled. Without a generator the source is compiled as it is.
# OVERLAY (with a GENERATOR) names a second hand-made source whose layouts
# join the first ("GENERATOR overlay-layouts") before the stubs are made, so
# that a subsystem's own layouts can live in a file of their own.
function(zebtown_layouts)
    cmake_parse_arguments(PARSE_ARGV 0 ZT "" "SOURCE;CONTRACT;GENERATOR;OVERLAY;ROOT" "")
    zt_content_source(source ${ZT_SOURCE})
    get_filename_component(name ${source} NAME_WE)
    if(ZT_OVERLAY)
        if(NOT ZT_GENERATOR)
            message(FATAL_ERROR "content: zebtown_layouts with an OVERLAY needs the GENERATOR")
        endif()
        zt_content_source(overlay ${ZT_OVERLAY})
        get_filename_component(overlay_name ${overlay} NAME_WE)
        set(joined ${CMAKE_CURRENT_BINARY_DIR}/layouts/${name}_${overlay_name}.json)
        add_custom_command(OUTPUT ${joined}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/layouts
            COMMAND ${ZT_GENERATOR} overlay-layouts ${source} ${overlay} ${joined}
            DEPENDS ${source} ${overlay} ${ZT_GENERATOR}
            COMMENT "Content: ${overlay_name} joins the layouts of ${name}"
            VERBATIM)
        set(source ${joined})
    endif()
    if(ZT_GENERATOR)
        if(NOT ZT_CONTRACT)
            message(FATAL_ERROR "content: zebtown_layouts with a GENERATOR needs the CONTRACT")
        endif()
        zt_content_source(contract ${ZT_CONTRACT})
        set(completed ${CMAKE_CURRENT_BINARY_DIR}/layouts/${name}.json)
        add_custom_command(OUTPUT ${completed}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/layouts
            COMMAND ${ZT_GENERATOR} stub-layouts ${source} ${contract} ${completed}
            DEPENDS ${contract} ${source} ${ZT_GENERATOR}
            COMMENT "Content: layout stubs for ${name}"
            VERBATIM)
        set(source ${completed})
    endif()
    zebtown_db(SOURCE ${source} OUTPUT layouts/${name}.sb ROOT "${ZT_ROOT}")
endfunction()

# The PNGs of picture sources, in `pngs_var`: a *.png is taken as it is, and
# the *.txt text pictures become PNGs in the build tree, all of one call by one
# converter process (one custom command), so a folder of pictures costs one
# start of the interpreter. A picture an earlier call already converts (two
# packs may take it) is converted by that call only.
function(zt_content_pictures pngs_var)
    get_property(converted DIRECTORY PROPERTY ZT_CONTENT_CONVERTED_PICTURES)
    set(pngs)
    set(sources)
    set(outputs)
    set(folders)
    set(arguments)
    foreach(picture ${ARGN})
        get_filename_component(extension ${picture} LAST_EXT)
        if(NOT extension STREQUAL ".txt")
            list(APPEND pngs ${picture})
            continue()
        endif()
        get_filename_component(name ${picture} NAME_WE)
        get_filename_component(folder ${picture} DIRECTORY)
        file(RELATIVE_PATH folder_from_here ${CMAKE_CURRENT_SOURCE_DIR} ${folder})
        # A picture from outside the calling folder stays inside its build folder.
        string(REPLACE "../" "up/" folder_from_here "${folder_from_here}")
        set(png ${CMAKE_CURRENT_BINARY_DIR}/pictures/${folder_from_here}/${name}.png)
        list(APPEND pngs ${png})
        if(png IN_LIST converted OR png IN_LIST outputs)
            continue()
        endif()
        list(APPEND sources ${picture})
        list(APPEND outputs ${png})
        list(APPEND folders ${CMAKE_CURRENT_BINARY_DIR}/pictures/${folder_from_here})
        list(APPEND arguments ${picture} ${png})
    endforeach()
    if(outputs)
        set_property(DIRECTORY APPEND PROPERTY ZT_CONTENT_CONVERTED_PICTURES ${outputs})
        list(REMOVE_DUPLICATES folders)
        list(LENGTH outputs count)
        list(GET outputs 0 first)
        file(RELATIVE_PATH first_from_here ${CMAKE_CURRENT_BINARY_DIR} ${first})
        add_custom_command(OUTPUT ${outputs}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${folders}
            COMMAND ${ZT_PICTURE_PYTHON} ${ZT_TEXT_PICTURE_SCRIPT} ${arguments}
            DEPENDS ${sources} ${ZT_TEXT_PICTURE_SCRIPT}
            COMMENT "Content: ${count} picture(s) from ${first_from_here}"
            VERBATIM)
    endif()
    set(${pngs_var} ${pngs} PARENT_SCOPE)
endfunction()

# The PNG of one picture source (see zt_content_pictures).
function(zt_content_picture png_var picture)
    zt_content_pictures(png ${picture})
    set(${png_var} ${png} PARENT_SCOPE)
endfunction()

# A device's layout database at ROOT/layouts/layouts.sb: the common layout
# source BASE (the completed one in the build tree when the common layouts
# have stubs) with each layout of the device's SOURCE in place of the common
# layout of that name, written by "GENERATOR overlay-layouts BASE SOURCE
# MERGED". The device's folder is mounted over /published, so the device
# reads its layouts under the common names.
function(zebtown_device_layouts)
    cmake_parse_arguments(PARSE_ARGV 0 ZT "" "BASE;SOURCE;GENERATOR;ROOT" "")
    if(NOT ZT_BASE OR NOT ZT_SOURCE OR NOT ZT_GENERATOR OR NOT ZT_ROOT)
        message(FATAL_ERROR "content: zebtown_device_layouts needs BASE, SOURCE, GENERATOR and ROOT")
    endif()
    zt_content_source(base ${ZT_BASE})
    zt_content_source(source ${ZT_SOURCE})
    get_filename_component(name ${source} NAME_WE)
    set(merged ${CMAKE_CURRENT_BINARY_DIR}/layouts/${name}.json)
    add_custom_command(OUTPUT ${merged}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/layouts
        COMMAND ${ZT_GENERATOR} overlay-layouts ${base} ${source} ${merged}
        DEPENDS ${base} ${source} ${ZT_GENERATOR}
        COMMENT "Content: ${name} over the common layouts"
        VERBATIM)
    zebtown_db(SOURCE ${merged} OUTPUT layouts/layouts.sb ROOT "${ZT_ROOT}")
endfunction()

# The name a pack gives a picture found below one of `folders`: its file name
# without the extension; in a subfolder, the subfolder, the file name and
# ".tif" ("hud_gameplay/hud_icon_collect_gift.tif" for
# hud_gameplay/hud_icon_collect_gift.txt), the name the game asks for a
# picture that its art tree keeps in a folder.
function(zt_content_pack_picture_name name_var picture)
    get_filename_component(name ${picture} NAME_WE)
    get_filename_component(directory ${picture} DIRECTORY)
    foreach(folder ${ARGN})
        string(FIND "${directory}/" "${folder}/" at)
        if(at EQUAL 0 AND NOT directory STREQUAL folder)
            file(RELATIVE_PATH subfolder ${folder} ${directory})
            set(name "${subfolder}/${name}.tif")
            break()
        endif()
    endforeach()
    set(${name_var} ${name} PARENT_SCOPE)
endfunction()

# One texture pack from a folder of pictures (FOLDER, or several: FOLDERS):
# each *.txt text picture becomes a PNG in the build tree, each *.png is taken
# as it is, and every picture is named by its file name without the
# extension, or, one subfolder down, by the subfolder, the file name and
# ".tif" (see zt_content_pack_picture_name). The glob is sorted, so the pack
# tool sees the same order in every build. PICTURES packs only the pictures of
# those names, in that order (a name no folder holds, or one that two folders
# hold, stops the configure step). ROOT_COPY also publishes the pack at a
# second path (the localised pack's root copy).
function(zebtown_pack)
    cmake_parse_arguments(PARSE_ARGV 0 ZT "" "OUTPUT;FOLDER;ROOT_COPY;ROOT" "OPTIONS;FOLDERS;PICTURES")
    set(pictures)
    set(folders)
    foreach(source_folder ${ZT_FOLDER} ${ZT_FOLDERS})
        zt_content_source(folder ${source_folder})
        file(GLOB folder_pictures CONFIGURE_DEPENDS ${folder}/*.txt ${folder}/*.png
                                                    ${folder}/*/*.txt ${folder}/*/*.png)
        list(APPEND pictures ${folder_pictures})
        list(APPEND folders ${folder})
    endforeach()
    list(SORT pictures)
    if(ZT_PICTURES)
        set(chosen)
        foreach(wanted ${ZT_PICTURES})
            set(found)
            foreach(picture ${pictures})
                zt_content_pack_picture_name(name ${picture} ${folders})
                if(name STREQUAL wanted)
                    list(APPEND found ${picture})
                endif()
            endforeach()
            list(LENGTH found found_count)
            if(NOT found_count EQUAL 1)
                message(FATAL_ERROR "content: ${ZT_OUTPUT}: ${found_count} pictures named ${wanted} in ${ZT_FOLDER} ${ZT_FOLDERS}")
            endif()
            list(APPEND chosen ${found})
        endforeach()
        set(pictures ${chosen})
    endif()
    if(NOT pictures)
        message(FATAL_ERROR "content: no pictures in ${ZT_FOLDER} ${ZT_FOLDERS}")
    endif()
    set(arguments)
    zt_content_pictures(depends ${pictures})
    foreach(picture png IN ZIP_LISTS pictures depends)
        zt_content_pack_picture_name(name ${picture} ${folders})
        list(APPEND arguments ${name}=${png})
    endforeach()
    zt_content_output(output ${ZT_OUTPUT} "${ZT_ROOT}")
    get_filename_component(output_dir ${output} DIRECTORY)
    add_custom_command(OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${output_dir}
        COMMAND ztexpack ${output} ${ZT_OPTIONS} ${arguments}
        DEPENDS ${depends} ztexpack
        COMMENT "Content: ${ZT_OUTPUT}"
        VERBATIM)
    zt_content_add_output(${output})
    if(ZT_ROOT_COPY)
        zebtown_copy(SOURCE ${output} OUTPUT ${ZT_ROOT_COPY} ROOT "${ZT_ROOT}")
    endif()
endfunction()

# A file published as it is (property lists, the dev services' answers). The
# source may be another output of the same folder (the root copies).
function(zebtown_copy)
    cmake_parse_arguments(PARSE_ARGV 0 ZT "" "OUTPUT;SOURCE;ROOT" "")
    zt_content_source(source ${ZT_SOURCE})
    zt_content_output(output ${ZT_OUTPUT} "${ZT_ROOT}")
    get_filename_component(output_dir ${output} DIRECTORY)
    add_custom_command(OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${output_dir}
        COMMAND ${CMAKE_COMMAND} -E copy ${source} ${output}
        DEPENDS ${source}
        COMMENT "Content: ${ZT_OUTPUT}"
        VERBATIM)
    zt_content_add_output(${output})
endfunction()

# A model and, when its recipe has clips, its animation data beside it
# (<name>.bin), both written by zm3g from the recipe; OUTPUT defaults to
# models/<name>.m3g. Whether the recipe has clips is read when CMake
# configures, and an edited recipe configures again, so the outputs follow it.
# zm3g writes nothing when the recipe is broken and names it.
function(zebtown_model)
    cmake_parse_arguments(PARSE_ARGV 0 ZT "" "SOURCE;OUTPUT;ROOT" "")
    zt_content_source(source ${ZT_SOURCE})
    get_filename_component(name ${source} NAME_WE)
    if(NOT ZT_OUTPUT)
        set(ZT_OUTPUT models/${name}.m3g)
    endif()
    zt_content_output(output ${ZT_OUTPUT} "${ZT_ROOT}")
    get_filename_component(output_dir ${output} DIRECTORY)
    get_filename_component(output_name ${output} NAME_WE)
    set(outputs ${output})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
    file(READ ${source} recipe)
    string(JSON clip_count ERROR_VARIABLE no_clips LENGTH "${recipe}" clips)
    if(NOT no_clips AND clip_count GREATER 0)
        list(APPEND outputs ${output_dir}/${output_name}.bin)
    endif()
    file(RELATIVE_PATH source_from_root ${PROJECT_SOURCE_DIR} ${source})
    add_custom_command(OUTPUT ${outputs}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${output_dir}
        COMMAND zm3g model ${source_from_root} ${output}
        DEPENDS ${source} zm3g
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
        COMMENT "Content: ${source_from_root}"
        VERBATIM)
    foreach(each ${outputs})
        zt_content_add_output(${each})
    endforeach()
endfunction()

# A person's model and its animation data (<name>.bin beside it), written by
# zhumanoid from the humanoid sources of FOLDER (rig, parts, clips and
# aliases) for one base model; OUTPUT defaults to models/<base model>.m3g.
# zhumanoid writes nothing when the sources are broken and names the file.
function(zebtown_humanoid)
    cmake_parse_arguments(PARSE_ARGV 0 ZT "" "SOURCES;BASE_MODEL;OUTPUT;ROOT" "")
    zt_content_source(folder ${ZT_SOURCES})
    if(NOT ZT_OUTPUT)
        set(ZT_OUTPUT models/${ZT_BASE_MODEL}.m3g)
    endif()
    zt_content_output(output ${ZT_OUTPUT} "${ZT_ROOT}")
    get_filename_component(output_dir ${output} DIRECTORY)
    get_filename_component(output_name ${output} NAME_WE)
    set(outputs ${output} ${output_dir}/${output_name}.bin)
    set(sources)
    foreach(file rig parts clips aliases)
        list(APPEND sources ${folder}/${file}.json)
    endforeach()
    file(RELATIVE_PATH folder_from_root ${PROJECT_SOURCE_DIR} ${folder})
    add_custom_command(OUTPUT ${outputs}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${output_dir}
        COMMAND zhumanoid ${folder_from_root} ${ZT_BASE_MODEL} ${output}
        DEPENDS ${sources} zhumanoid
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
        COMMENT "Content: ${ZT_OUTPUT}"
        VERBATIM)
    foreach(each ${outputs})
        zt_content_add_output(${each})
    endforeach()
endfunction()

# A texture: one picture (a *.txt text picture or a PNG) as a single-image
# scene file, written by zm3g; OUTPUT defaults to textures/<name>.m3g.
function(zebtown_texture)
    cmake_parse_arguments(PARSE_ARGV 0 ZT "" "SOURCE;OUTPUT;ROOT" "")
    zt_content_source(source ${ZT_SOURCE})
    get_filename_component(name ${source} NAME_WE)
    if(NOT ZT_OUTPUT)
        set(ZT_OUTPUT textures/${name}.m3g)
    endif()
    zt_content_output(output ${ZT_OUTPUT} "${ZT_ROOT}")
    get_filename_component(output_dir ${output} DIRECTORY)
    zt_content_picture(png ${source})
    add_custom_command(OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${output_dir}
        COMMAND zm3g image ${png} ${output}
        DEPENDS ${png} zm3g
        COMMENT "Content: ${ZT_OUTPUT}"
        VERBATIM)
    zt_content_add_output(${output})
endfunction()

# The splash's launch image: a text picture drawn as the landscape screen
# shows it, written as the device's portrait PNG (turned a quarter clockwise)
# with each pixel a SCALE x SCALE block.
function(zebtown_launch_image)
    cmake_parse_arguments(PARSE_ARGV 0 ZT "" "SOURCE;OUTPUT;SCALE;ROOT" "")
    zt_content_source(source ${ZT_SOURCE})
    zt_content_output(output ${ZT_OUTPUT} "${ZT_ROOT}")
    get_filename_component(output_dir ${output} DIRECTORY)
    add_custom_command(OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${output_dir}
        COMMAND ${ZT_PICTURE_PYTHON} ${ZT_LAUNCH_IMAGE_SCRIPT} ${source} ${output} ${ZT_SCALE}
        DEPENDS ${source} ${ZT_LAUNCH_IMAGE_SCRIPT} ${ZT_TEXT_PICTURE_SCRIPT}
        COMMENT "Content: ${ZT_OUTPUT}"
        VERBATIM)
    zt_content_add_output(${output})
endfunction()

# A particle effect: its typed objects (zchunk's JSON) in the older chunked
# format, written by zchunk; OUTPUT defaults to particles/<name>.bin.
function(zebtown_particle)
    cmake_parse_arguments(PARSE_ARGV 0 ZT "" "SOURCE;OUTPUT;ROOT" "")
    zt_content_source(source ${ZT_SOURCE})
    get_filename_component(name ${source} NAME_WE)
    if(NOT ZT_OUTPUT)
        set(ZT_OUTPUT particles/${name}.bin)
    endif()
    zt_content_output(output ${ZT_OUTPUT} "${ZT_ROOT}")
    get_filename_component(output_dir ${output} DIRECTORY)
    file(RELATIVE_PATH source_from_root ${PROJECT_SOURCE_DIR} ${source})
    add_custom_command(OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${output_dir}
        COMMAND zchunk binx ${source_from_root} ${output}
        DEPENDS ${source} zchunk
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
        COMMENT "Content: ${source_from_root}"
        VERBATIM)
    zt_content_add_output(${output})
endfunction()

# The event project and the audio files it names, generated by zsound from
# the sound source: the project at OUTPUT, the files in folders beside it.
# zsound writes each file beside its target and renames it over, and the
# project last, so a failure leaves no half-written file and no project that
# names missing ones.
function(zebtown_sound)
    cmake_parse_arguments(PARSE_ARGV 0 ZT "" "SOURCE;OUTPUT;ROOT" "")
    zt_content_source(source ${ZT_SOURCE})
    zt_content_output(output ${ZT_OUTPUT} "${ZT_ROOT}")
    file(RELATIVE_PATH source_from_root ${PROJECT_SOURCE_DIR} ${source})
    add_custom_command(OUTPUT ${output}
        COMMAND zsound build ${source_from_root} ${output}
        DEPENDS ${source} zsound
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
        COMMENT "Content: ${source_from_root}"
        VERBATIM)
    zt_content_add_output(${output})
endfunction()

# The target that builds every output the calling folder's functions made.
function(zebtown_content_target name)
    get_property(outputs DIRECTORY PROPERTY ZT_CONTENT_OUTPUTS)
    add_custom_target(${name} ALL DEPENDS ${outputs})
endfunction()
